// The system's one dialog: a title, a message and two answer buttons, built from the template
// "MessageBox" of the engine's built-in resources. Boxes are pooled: an answered or closed box is
// hidden and kept, and the next Show reuses it. A box is an engine enumerator: a routine that
// yields it (an engine routine or an interpreted one) resumes once the box has been hidden.
//
// Ownership: the static lists own the boxes; Show hands out a shared reference. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/coroutine.h"
#include "platform/runtime/object.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

class MessageBox final : public engine::IEnumerator,
                         public std::enable_shared_from_this<MessageBox> {
public:
    enum class EventId : int32_t { Ok = 0, No = 1 };

    // Shows a box with these texts: the first hidden box again, else a new instance of the
    // template. Null (after an error in the log) when the template is missing or lacks one of
    // its named children.
    static std::shared_ptr<MessageBox> Show(const std::string& title, const std::string& content,
                                            const std::string& ok = "OK",
                                            const std::string& no = "Cancel");
    // The box's template document: the title, the content text and the two buttons with their
    // texts, under the names Show looks up.
    static constexpr const char* kTemplate = R"({"name": "MessageBox", "children": [
  {"name": "Title", "components": [{"type": "Text"}]},
  {"name": "Content", "children": [{"name": "Text", "components": [{"type": "Text"}]}]},
  {"name": "Buttons", "children": [
    {"name": "Ok", "components": [{"type": "Button"}],
     "children": [{"name": "Text", "components": [{"type": "Text"}]}]},
    {"name": "No", "components": [{"type": "Button"}],
     "children": [{"name": "Text", "components": [{"type": "Text"}]}]}]}]})";
    // Makes kTemplate the built-in template "MessageBox" (replacing one registered before).
    [[nodiscard]] static bool RegisterTemplate();

    // Hides every shown box without calling its answer callback.
    static void CloseAll();
    // Destroys every box, hidden ones first; no callback runs. The template is kept.
    static void Dispose();

    // Hides the box and keeps it for reuse.
    void Close();

    bool isOk() const { return isOk_; }
    // The answer callback, cleared after each answer; set it after Show.
    std::function<void(EventId)> onComplete;

    // Waiting on the box: true while it is visible; the current element is always null.
    bool MoveNext() override { return _visible; }
    runtime::Object Current() const override { return nullptr; }
    void Reset() override {}
    std::string TypeName() const override { return "MessageBox"; }
    std::string ToString() const override { return TypeName(); }

    // The box's instance of the template (null once disposed).
    const std::shared_ptr<engine::SceneObject>& sceneObject() const { return sceneObject_; }

    // Boxes currently shown and hidden (for tests).
    static std::size_t ShownCount() { return _showed.size(); }
    static std::size_t HiddenCount() { return _hidden.size(); }

    // Presses a button as a click would (for tests and for keyboard input).
    void Answer(EventId id) { HandleEvent(id); }

private:
    MessageBox() = default;
    [[nodiscard]] bool Build(const std::string& title);
    void Init(const std::string& title, const std::string& content, const std::string& ok,
              const std::string& no);
    void HandleEvent(EventId id);
    void Hide();
    void Destroy();

    static inline std::shared_ptr<engine::SceneObject> _prefab;
    static inline std::vector<std::shared_ptr<MessageBox>> _showed;
    static inline std::vector<std::shared_ptr<MessageBox>> _hidden;

    std::shared_ptr<engine::Text> _content;
    std::shared_ptr<engine::Text> _textNo;
    std::shared_ptr<engine::Text> _textOk;
    std::shared_ptr<engine::Text> _title;
    bool _visible = true;
    bool isOk_ = false;
    std::shared_ptr<engine::SceneObject> sceneObject_;
};
