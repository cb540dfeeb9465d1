// UI and rendering components as plain state holders: rectangle transforms, canvases and
// scalers, graphics (text, image), selectables with their transition states, buttons, sliders,
// animators and cameras. Nothing is drawn; the state is what the system reads and tests assert.
// Main thread only.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/assets.h"
#include "platform/engine/event.h"
#include "platform/engine/math.h"
#include "platform/engine/scene_object.h"

namespace engine {

class RectTransform : public Transform {
public:
    std::string TypeName() const override { return "RectTransform"; }
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100, 100};
    Vector2 pivot{0.5f, 0.5f};
    // The rectangle in local space: sizeDelta around the pivot.
    Rect rect() const {
        return {-pivot.x * sizeDelta.x, -pivot.y * sizeDelta.y, sizeDelta.x, sizeDelta.y};
    }
};

class Canvas : public Behaviour {
public:
    std::string TypeName() const override { return "Canvas"; }
    int renderMode = 0;
    int sortingOrder = 0;
};

class CanvasScaler : public ScriptBehaviour {
public:
    enum class ScaleMode : int {
        ConstantPixelSize = 0,
        ScaleWithScreenSize = 1,
        ConstantPhysicalSize = 2
    };
    std::string TypeName() const override { return "CanvasScaler"; }
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    Vector2 referenceResolution{800, 600};
    float matchWidthOrHeight = 0;
    float scaleFactor = 1;
};

class Graphic : public ScriptBehaviour {
public:
    Color color = Color::white();
    // Starts a colour fade; the state holder takes the target at once and remembers the request.
    void CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha);
    struct Fade {
        Color target;
        float duration = 0;
        bool ignoreTimeScale = false;
        bool useAlpha = false;
    };
    const std::vector<Fade>& fades() const { return fades_; }

private:
    std::vector<Fade> fades_;
};

class Text : public Graphic {
public:
    std::string TypeName() const override { return "Text"; }
    std::string text;
    int fontSize = 14;
};

class Image : public Graphic {
public:
    std::string TypeName() const override { return "Image"; }
    std::shared_ptr<Sprite> sprite;
    // The sprite shown: overrideSprite when set, else sprite.
    std::shared_ptr<Sprite> overrideSprite() const { return override_ ? override_ : sprite; }
    void overrideSprite(std::shared_ptr<Sprite> s) { override_ = std::move(s); }
    bool hasOverrideSprite() const { return override_ != nullptr; }
    float fillAmount = 1;

private:
    std::shared_ptr<Sprite> override_;
};

class Animator : public Behaviour {
public:
    std::string TypeName() const override { return "Animator"; }
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool IsTriggerSet(const std::string& name) const { return triggers_.count(name) != 0; }
    // Every SetTrigger and ResetTrigger in order ("Set:Pressed", "Reset:Normal").
    const std::vector<std::string>& history() const { return history_; }
    // True when a controller is assigned.
    std::string runtimeAnimatorController;
    bool hasBoundPlayables() const { return !runtimeAnimatorController.empty(); }
    bool applyRootMotion = false;
    void ApplyBuiltinRootMotion() { ++rootMotionApplied_; }
    int rootMotionApplied() const { return rootMotionApplied_; }

private:
    std::set<std::string> triggers_;
    std::vector<std::string> history_;
    int rootMotionApplied_ = 0;
};

class Camera : public Behaviour {
public:
    std::string TypeName() const override { return "Camera"; }
    float depth = 0;
    bool orthographic = false;
    std::shared_ptr<RenderTexture> targetTexture;
    // The first enabled camera of an active object tagged "MainCamera".
    static std::shared_ptr<Camera> main();
};

struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor{0.9608f, 0.9608f, 0.9608f, 1};
    Color pressedColor{0.7843f, 0.7843f, 0.7843f, 1};
    Color selectedColor{0.9608f, 0.9608f, 0.9608f, 1};
    Color disabledColor{0.7843f, 0.7843f, 0.7843f, 0.502f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;
};

struct SpriteState {
    std::shared_ptr<Sprite> highlightedSprite;
    std::shared_ptr<Sprite> pressedSprite;
    std::shared_ptr<Sprite> selectedSprite;
    std::shared_ptr<Sprite> disabledSprite;
};

struct AnimationTriggers {
    std::string normalTrigger = "Normal";
    std::string highlightedTrigger = "Highlighted";
    std::string pressedTrigger = "Pressed";
    std::string selectedTrigger = "Selected";
    std::string disabledTrigger = "Disabled";
};

Color operator*(const Color& c, float s);

class Selectable : public ScriptBehaviour {
public:
    enum class Transition : int { None = 0, ColorTint = 1, SpriteSwap = 2, Animation = 3 };
    enum class SelectionState : int {
        Normal = 0,
        Highlighted = 1,
        Pressed = 2,
        Selected = 3,
        Disabled = 4
    };

    std::string TypeName() const override { return "Selectable"; }

    bool interactable() const { return interactable_; }
    void interactable(bool value);
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    SpriteState spriteState;
    AnimationTriggers animationTriggers;
    Ref<Graphic> targetGraphic;
    // The target graphic when it is an image.
    std::shared_ptr<Image> image() const;
    std::shared_ptr<Animator> animator() const;

    SelectionState currentSelectionState() const;

    // Pointer and selection input (what the event system would deliver).
    void OnPointerEnter();
    void OnPointerExit();
    void OnPointerDown();
    void OnPointerUp();
    void Select();
    void OnDeselect();

protected:
    void OnEnable() override;
    void OnDisable() override;
    // Called whenever the selection state changes; the default applies `transition`.
    virtual void DoStateTransition(SelectionState state, bool instant);
    // What a state shows under each kind of transition, and showing it with one kind.
    struct StateLook {
        Color tint;
        std::shared_ptr<Sprite> sprite;
        std::string trigger;
    };
    StateLook LookOf(SelectionState state) const;
    void ApplyTransition(Transition kind, const StateLook& look, bool instant);
    void StartColorTween(const Color& target, bool instant);
    void DoSpriteSwap(const std::shared_ptr<Sprite>& sprite);
    void TriggerAnimation(const std::string& trigger);
    void EvaluateAndTransitionToSelectionState();

private:
    bool interactable_ = true;
    bool pointerInside_ = false;
    bool pointerDown_ = false;
    bool hasSelection_ = false;
};

class Button : public Selectable {
public:
    std::string TypeName() const override { return "Button"; }
    EngineEvent<> onClick;
    // A click: onClick when active and interactable.
    void OnPointerClick();
    void Press() { OnPointerClick(); }
    // Calls stored in the scene: on click, the message to the target object with the argument.
    struct PersistentCall {
        Ref<SceneObject> target;
        std::string method;
        std::string argument;
    };
    std::vector<PersistentCall> persistentCalls;
};

class Slider : public Selectable {
public:
    std::string TypeName() const override { return "Slider"; }
    float minValue() const { return min_; }
    void minValue(float v);
    float maxValue() const { return max_; }
    void maxValue(float v);
    bool wholeNumbers() const { return whole_; }
    void wholeNumbers(bool v);
    float value() const { return value_; }
    // Clamped (and rounded with wholeNumbers); onValueChanged when the value changes.
    void value(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void normalizedValue(float v);
    Event<float> onValueChanged;

private:
    float Clamp(float v) const;
    float min_ = 0, max_ = 1, value_ = 0;
    bool whole_ = false;
};

class FieldReader;
// A button's scene fields (its selectable settings and stored click calls), for scene readers of
// button types.
void ReadButtonFields(Button& button, const FieldReader& fields);

namespace detail {
// Registers the engine's own component types with the component registry (called once).
void RegisterUiComponents();
}  // namespace detail

}  // namespace engine
