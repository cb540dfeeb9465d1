/*
 * Turns pointer, selection and enable events into recorded visual state, and fills components from
 * scene fields. In a Selectable the input handlers set flags, currentSelectionState reduces the
 * flags to one state, LookOf picks that state's tint, sprite and trigger, and ApplyTransition
 * writes one of the three to the target graphic or the animator. Button adds clicks on top of
 * this, and Slider a bounded value whose setters all pass through Clamp. The readers at the end go
 * to the component registry through RegisterUiComponents and use the same setters as running code,
 * so the order in which they set fields matters.
 */
#include "platform/engine/ui.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/serialization.h"
#include "platform/engine/world.h"

namespace engine {

// Scales alpha along with the colour and clamps nothing: the default disabled alpha of 0.502 times
// 0.5 gives 0.251.
Color operator*(const Color& c, float s) {
    return {c.r * s, c.g * s, c.b * s, c.a * s};
}

void Graphic::CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale,
                             bool useAlpha) {
    fades_.push_back({target, duration, ignoreTimeScale, useAlpha});
    // Without useAlpha the graphic keeps its present alpha, while the recorded fade still holds
    // the target as it was passed.
    color = useAlpha ? target : Color{target.r, target.g, target.b, color.a};
}

// Setting a trigger that is already set leaves the set unchanged but still adds a history entry,
// so the history shows requests rather than changes.
void Animator::SetTrigger(const std::string& name) {
    triggers_.insert(name);
    history_.push_back("Set:" + name);
}

void Animator::ResetTrigger(const std::string& name) {
    triggers_.erase(name);
    history_.push_back("Reset:" + name);
}

// The first match in the order of the tag search wins; camera depth plays no part. Gives null when
// no tagged object has an enabled camera.
std::shared_ptr<Camera> Camera::main() {
    for (const auto& go : SceneObject::FindSceneObjectsWithTag("MainCamera")) {
        for (auto& cam : go->GetComponents<Camera>()) {
            if (cam->enabled()) return cam;
        }
    }
    return nullptr;
}

// ---- Selectable ----

void Selectable::interactable(bool value) {
    // An unchanged value returns here, so no second fade or trigger is recorded for it.
    if (interactable_ == value) return;
    interactable_ = value;
    if (!value) {
        // Press and selection end with interactability, but pointerInside_ stays: a control
        // switched back on under the pointer comes up Highlighted, not Normal.
        pointerDown_ = false;
        hasSelection_ = false;
    }
    DoStateTransition(currentSelectionState(), false);
}

std::shared_ptr<Image> Selectable::image() const {
    return std::dynamic_pointer_cast<Image>(targetGraphic.get());
}

std::shared_ptr<Animator> Selectable::animator() const {
    return GetComponent<Animator>();
}

// The order of the tests is the priority: Disabled, Pressed, Selected, Highlighted, Normal. After
// a press and release with the pointer still inside, hasSelection_ is still set, so the result is
// Selected and not Highlighted.
Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!interactable_) return SelectionState::Disabled;
    if (pointerDown_) return SelectionState::Pressed;
    if (hasSelection_) return SelectionState::Selected;
    if (pointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

// The callers change their flag first, and the flag is kept even when this returns early; OnEnable
// then shows the state that has built up.
void Selectable::EvaluateAndTransitionToSelectionState() {
    if (!isActiveAndEnabled()) return;
    DoStateTransition(currentSelectionState(), false);
}

void Selectable::OnPointerEnter() {
    pointerInside_ = true;
    EvaluateAndTransitionToSelectionState();
}
void Selectable::OnPointerExit() {
    pointerInside_ = false;
    EvaluateAndTransitionToSelectionState();
}
// A press also selects, and the selection outlives OnPointerUp until OnDeselect, a disable or the
// loss of interactability.
void Selectable::OnPointerDown() {
    if (!interactable_) return;
    pointerDown_ = true;
    hasSelection_ = true;
    EvaluateAndTransitionToSelectionState();
}
void Selectable::OnPointerUp() {
    pointerDown_ = false;
    EvaluateAndTransitionToSelectionState();
}
void Selectable::Select() {
    if (!interactable_) return;
    hasSelection_ = true;
    EvaluateAndTransitionToSelectionState();
}
void Selectable::OnDeselect() {
    hasSelection_ = false;
    EvaluateAndTransitionToSelectionState();
}

// Applied instantly, so a control that appears does not fade in from the look it had before.
void Selectable::OnEnable() {
    DoStateTransition(currentSelectionState(), true);
}

// Clears the input flags and puts back a neutral look. It calls the three effects directly because
// DoStateTransition returns early once the object is inactive, which would leave the old tint or
// sprite in place.
void Selectable::OnDisable() {
    pointerInside_ = pointerDown_ = hasSelection_ = false;
    switch (transition) {
        case Transition::ColorTint:
            StartColorTween(Color::white(), true);
            break;
        case Transition::SpriteSwap:
            // A null override makes the image show its own sprite again.
            DoSpriteSwap(nullptr);
            break;
        case Transition::Animation:
            TriggerAnimation(animationTriggers.normalTrigger);
            break;
        case Transition::None:
            break;
    }
}

// Normal leaves the sprite null on purpose: under SpriteSwap that removes the override and brings
// back the image's own sprite. The other states take theirs from spriteState, and a null there has
// the same effect.
Selectable::StateLook Selectable::LookOf(SelectionState state) const {
    StateLook look;
    switch (state) {
        case SelectionState::Normal:
            look.tint = colors.normalColor;
            look.trigger = animationTriggers.normalTrigger;
            break;
        case SelectionState::Highlighted:
            look.tint = colors.highlightedColor;
            look.sprite = spriteState.highlightedSprite;
            look.trigger = animationTriggers.highlightedTrigger;
            break;
        case SelectionState::Pressed:
            look.tint = colors.pressedColor;
            look.sprite = spriteState.pressedSprite;
            look.trigger = animationTriggers.pressedTrigger;
            break;
        case SelectionState::Selected:
            look.tint = colors.selectedColor;
            look.sprite = spriteState.selectedSprite;
            look.trigger = animationTriggers.selectedTrigger;
            break;
        case SelectionState::Disabled:
            look.tint = colors.disabledColor;
            look.sprite = spriteState.disabledSprite;
            look.trigger = animationTriggers.disabledTrigger;
            break;
    }
    return look;
}

// Uses one part of the look and ignores the rest. The kind is a parameter, so a subclass that
// overrides DoStateTransition can show a look by another kind than `transition`; TriggerAnimation
// still checks `transition` itself.
void Selectable::ApplyTransition(Transition kind, const StateLook& look, bool instant) {
    switch (kind) {
        case Transition::ColorTint:
            StartColorTween(look.tint * colors.colorMultiplier, instant);
            break;
        case Transition::SpriteSwap:
            DoSpriteSwap(look.sprite);
            break;
        case Transition::Animation:
            TriggerAnimation(look.trigger);
            break;
        case Transition::None:
            break;
    }
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
    auto go = sceneObject();
    if (!go || !go->activeInHierarchy()) return;
    ApplyTransition(transition, LookOf(state), instant);
}

void Selectable::StartColorTween(const Color& target, bool instant) {
    auto g = targetGraphic.get();
    if (!g) return;
    // The fade ignores the time scale, so it is requested the same way while game time is stopped.
    // Duration 0 marks an instant change.
    g->CrossFadeColor(target, instant ? 0.0f : colors.fadeDuration, true, true);
}

void Selectable::DoSpriteSwap(const std::shared_ptr<Sprite>& sprite) {
    if (auto img = image()) img->overrideSprite(sprite);
}

// Does nothing unless the transition is Animation, the animator is active with a controller
// assigned, and the trigger has a name.
void Selectable::TriggerAnimation(const std::string& trigger) {
    auto a = animator();
    if (transition != Transition::Animation || !a || !a->isActiveAndEnabled() ||
        !a->hasBoundPlayables() || trigger.empty()) {
        return;
    }
    // All five are reset before the new one is set, so at most one of this control's triggers
    // stays pending. Setting first would let the resets erase the new trigger. Each call adds six
    // history entries, five resets and one set.
    a->ResetTrigger(animationTriggers.normalTrigger);
    a->ResetTrigger(animationTriggers.highlightedTrigger);
    a->ResetTrigger(animationTriggers.pressedTrigger);
    a->ResetTrigger(animationTriggers.selectedTrigger);
    a->ResetTrigger(animationTriggers.disabledTrigger);
    a->SetTrigger(trigger);
}

// ---- Button, Slider ----

void Button::OnPointerClick() {
    // Listeners of onClick run before the calls stored in the scene.
    if (!isActiveAndEnabled() || !interactable()) return;
    onClick.Invoke();
    // Works on a copy, because a message handler may change persistentCalls while the loop runs.
    // Calls whose target no longer resolves are skipped.
    auto calls = persistentCalls;
    for (auto& call : calls) {
        if (auto target = call.target.get()) {
            target->SendMessage(call.method,
                                call.argument.empty() ? MessageArg{} : MessageArg{call.argument});
        }
    }
}

float Slider::Clamp(float v) const {
    // NaN and both infinities become the minimum, so even positive infinity does not give the
    // maximum.
    if (!std::isfinite(v)) v = min_;
    // std::clamp needs its lower bound first. Ordering the limits here keeps the call valid while
    // min_ is above max_, as happens between setting one limit and the other.
    v = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
    return whole_ ? std::round(v) : v;
}

// Moving a limit clamps the current value again and can raise onValueChanged: with value 2, a new
// minimum of 5 and a maximum of 10, the value becomes 5 and listeners hear of it.
void Slider::minValue(float v) {
    min_ = v;
    value(value_);
}
void Slider::maxValue(float v) {
    max_ = v;
    value(value_);
}
void Slider::wholeNumbers(bool v) {
    whole_ = v;
    value(value_);
}
// Compares after clamping, so a request beyond the limit raises no event when the value already
// sits at that limit.
void Slider::value(float v) {
    float next = Clamp(v);
    if (next == value_) return;
    value_ = next;
    onValueChanged.Invoke(value_);
}
void Slider::SetValueWithoutNotify(float v) {
    value_ = Clamp(v);
}
// Equal limits give 0 instead of a division by zero. With limits 10 and 20, the value 15 gives
// 0.5.
float Slider::normalizedValue() const {
    return max_ == min_ ? 0.0f : (value_ - min_) / (max_ - min_);
}
// The inverse of the getter: with limits 10 and 20, 0.25 gives 12.5, or 13 with whole numbers.
// Reversed limits work too: from 10 to 0, 0.25 gives 7.5 and reads back as 0.25.
void Slider::normalizedValue(float v) {
    value(min_ + std::clamp(v, 0.0f, 1.0f) * (max_ - min_));
}

// ---- Graphics ----

namespace {
int& Blits() {
    static int n = 0;
    return n;
}
}  // namespace

// Copies the overlapping corner without scaling and leaves the rest of the destination as it was.
// A null source clears the destination to zeros; that counts as a blit, while a null destination
// does not.
void Graphics::Blit(const std::shared_ptr<RenderTexture>& source,
                    const std::shared_ptr<RenderTexture>& destination) {
    if (!destination) return;
    ++Blits();
    if (!source) {
        std::fill(destination->pixels.begin(), destination->pixels.end(), 0);
        return;
    }
    int w = std::min(source->width, destination->width);
    int h = std::min(source->height, destination->height);
    for (int y = 0; y < h; ++y) {
        // Each texture has its own row length, at four elements a pixel. From a 4x4 source to a
        // 2x8 destination, row 1 starts at element 16 in the source and at 8 in the destination,
        // and 8 elements are copied.
        auto from = source->pixels.begin() + static_cast<std::ptrdiff_t>(y) * source->width * 4;
        auto to =
            destination->pixels.begin() + static_cast<std::ptrdiff_t>(y) * destination->width * 4;
        std::copy(from, from + w * 4, to);
    }
}

int Graphics::blitCount() {
    return Blits();
}

// ---- scene fields ----

namespace {

// Shared by all selectable types. Keys that are absent from colors and animationTriggers keep the
// component's present values, while interactable falls back to true and transition to 1,
// ColorTint.
void ReadSelectable(Selectable& s, const FieldReader& f) {
    s.interactable(f.GetBool("interactable", true));
    s.transition = static_cast<Selectable::Transition>(f.GetInt("transition", 1));
    if (auto g = f.GetComponent<Graphic>("targetGraphic")) s.targetGraphic = g;
    auto c = f.GetRecord("colors");
    s.colors.normalColor = c.GetColor("normalColor", s.colors.normalColor);
    s.colors.highlightedColor = c.GetColor("highlightedColor", s.colors.highlightedColor);
    s.colors.pressedColor = c.GetColor("pressedColor", s.colors.pressedColor);
    s.colors.selectedColor = c.GetColor("selectedColor", s.colors.selectedColor);
    s.colors.disabledColor = c.GetColor("disabledColor", s.colors.disabledColor);
    s.colors.colorMultiplier = c.GetFloat("colorMultiplier", s.colors.colorMultiplier);
    s.colors.fadeDuration = c.GetFloat("fadeDuration", s.colors.fadeDuration);
    auto t = f.GetRecord("animationTriggers");
    auto& a = s.animationTriggers;
    a.normalTrigger = t.GetString("normalTrigger", a.normalTrigger);
    a.highlightedTrigger = t.GetString("highlightedTrigger", a.highlightedTrigger);
    a.pressedTrigger = t.GetString("pressedTrigger", a.pressedTrigger);
    a.selectedTrigger = t.GetString("selectedTrigger", a.selectedTrigger);
    a.disabledTrigger = t.GetString("disabledTrigger", a.disabledTrigger);
}

}  // namespace

void ReadButtonFields(Button& b, const FieldReader& f) {
    ReadSelectable(b, f);
    for (const auto& call : f.GetRecordList("onClick")) {
        // Appends to the list, so reading the same button twice would store each call twice.
        b.persistentCalls.push_back(
            {call.GetObject("target"), call.GetString("method"), call.GetString("argument")});
    }
}

void detail::RegisterUiComponents() {
    ComponentRegistry::Register<Transform>("Transform", [](Transform&, const FieldReader&) {});
    ComponentRegistry::Register<RectTransform>(
        "RectTransform", [](RectTransform& r, const FieldReader& f) {
            r.anchorMin = f.GetVector2("anchorMin", r.anchorMin);
            r.anchorMax = f.GetVector2("anchorMax", r.anchorMax);
            r.anchoredPosition = f.GetVector2("anchoredPosition", r.anchoredPosition);
            r.sizeDelta = f.GetVector2("sizeDelta", r.sizeDelta);
            r.pivot = f.GetVector2("pivot", r.pivot);
        });
    ComponentRegistry::Register<Canvas>("Canvas", [](Canvas& c, const FieldReader& f) {
        c.renderMode = f.GetInt("renderMode", c.renderMode);
        c.sortingOrder = f.GetInt("sortingOrder", c.sortingOrder);
    });
    ComponentRegistry::Register<CanvasScaler>(
        "CanvasScaler", [](CanvasScaler& c, const FieldReader& f) {
            c.uiScaleMode = static_cast<CanvasScaler::ScaleMode>(f.GetInt("uiScaleMode", 0));
            c.referenceResolution = f.GetVector2("referenceResolution", c.referenceResolution);
            c.matchWidthOrHeight = f.GetFloat("matchWidthOrHeight", c.matchWidthOrHeight);
            c.scaleFactor = f.GetFloat("scaleFactor", c.scaleFactor);
        });
    ComponentRegistry::Register<Text>("Text", [](Text& t, const FieldReader& f) {
        t.text = f.GetString("text", t.text);
        t.fontSize = f.GetInt("fontSize", t.fontSize);
        t.color = f.GetColor("color", t.color);
    });
    ComponentRegistry::Register<Image>("Image", [](Image& i, const FieldReader& f) {
        i.color = f.GetColor("color", i.color);
        i.fillAmount = f.GetFloat("fillAmount", i.fillAmount);
    });
    ComponentRegistry::Register<Selectable>("Selectable", ReadSelectable);
    ComponentRegistry::Register<Button>("Button", ReadButtonFields);
    ComponentRegistry::Register<Slider>("Slider", [](Slider& s, const FieldReader& f) {
        ReadSelectable(s, f);
        // The rounding mode and both limits come before the value, which would otherwise be
        // clamped to the default range 0 to 1: a stored 7 in a range of 0 to 10 would become 1.
        // The value itself is set without raising onValueChanged.
        s.wholeNumbers(f.GetBool("wholeNumbers", false));
        s.minValue(f.GetFloat("minValue", 0));
        s.maxValue(f.GetFloat("maxValue", 1));
        s.SetValueWithoutNotify(f.GetFloat("value", 0));
    });
    ComponentRegistry::Register<Animator>("Animator", [](Animator& a, const FieldReader& f) {
        a.runtimeAnimatorController = f.GetString("controller", a.runtimeAnimatorController);
        a.applyRootMotion = f.GetBool("applyRootMotion", a.applyRootMotion);
    });
    ComponentRegistry::Register<Camera>("Camera", [](Camera& c, const FieldReader& f) {
        c.depth = f.GetFloat("depth", c.depth);
        c.orthographic = f.GetBool("orthographic", c.orthographic);
    });
}

}  // namespace engine
