#include "services/core/MessageBox.h"

#include <algorithm>
#include <utility>

#include "platform/engine/debug.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/ui.h"
#include "platform/runtime/exception.h"

namespace {

template <class T>
std::shared_ptr<T> Child(const std::shared_ptr<engine::SceneObject>& root, const char* path) {
    auto t = root->transform()->Find(path);
    return t ? t->sceneObject()->GetComponent<T>() : nullptr;
}

void Remove(std::vector<std::shared_ptr<MessageBox>>& list, const MessageBox* box) {
    std::erase_if(list, [&](const auto& b) { return b.get() == box; });
}

}  // namespace

bool MessageBox::RegisterTemplate() {
    return engine::Resources::RegisterTemplate("MessageBox", kTemplate);
}

std::shared_ptr<MessageBox> MessageBox::Show(const std::string& title, const std::string& content,
                                             const std::string& ok, const std::string& no) {
    // A box whose objects went with an unloaded scene cannot be shown again.
    std::erase_if(_hidden, [](const auto& b) { return !engine::Object::IsAlive(b->sceneObject_); });
    if (!_hidden.empty()) {
        auto box = _hidden.front();
        box->Init(title, content, ok, no);
        box->sceneObject_->SetActive(true);
        _hidden.erase(_hidden.begin());
        return box;
    }
    auto box = std::shared_ptr<MessageBox>(new MessageBox());
    if (!box->Build(title)) return nullptr;
    box->Init(title, content, ok, no);
    return box;
}

bool MessageBox::Build(const std::string& title) {
    if (!engine::Object::IsAlive(_prefab)) {
        _prefab = engine::Resources::Load<engine::SceneObject>("MessageBox");
    }
    if (!_prefab) {
        engine::Debug::LogError("MessageBox: no template \"MessageBox\" in the resources");
        return false;
    }
    sceneObject_ = engine::Instantiate(_prefab);
    sceneObject_->name(title);
    _title = Child<engine::Text>(sceneObject_, "Title");
    _content = Child<engine::Text>(sceneObject_, "Content/Text");
    _textOk = Child<engine::Text>(sceneObject_, "Buttons/Ok/Text");
    _textNo = Child<engine::Text>(sceneObject_, "Buttons/No/Text");
    auto okButton = Child<engine::Button>(sceneObject_, "Buttons/Ok");
    auto noButton = Child<engine::Button>(sceneObject_, "Buttons/No");
    if (!_title || !_content || !_textOk || !_textNo || !okButton || !noButton) {
        engine::Debug::LogError("MessageBox: the template lacks one of its named children");
        engine::Object::DestroyImmediate(sceneObject_);
        sceneObject_ = nullptr;
        return false;
    }
    // The buttons live in the box's own objects; a weak reference avoids a cycle.
    std::weak_ptr<MessageBox> self = weak_from_this();
    okButton->onClick.AddListener([self] {
        if (auto box = self.lock()) box->HandleEvent(EventId::Ok);
    });
    noButton->onClick.AddListener([self] {
        if (auto box = self.lock()) box->HandleEvent(EventId::No);
    });
    return true;
}

void MessageBox::Init(const std::string& title, const std::string& content, const std::string& ok,
                      const std::string& no) {
    _title->text = title;
    _content->text = content;
    _textOk->text = ok;
    _textNo->text = no;
    _showed.push_back(shared_from_this());
    _visible = true;
    isOk_ = false;
}

void MessageBox::HandleEvent(EventId id) {
    if (id != EventId::Ok && id != EventId::No) {
        runtime::Throw("System.ArgumentOutOfRangeException", "id");
    }
    auto keep = shared_from_this();
    Close();
    isOk_ = id == EventId::Ok;
    // Taken out before the call: a callback that shows a box again may get this same box back
    // and set its new callback.
    if (auto callback = std::exchange(onComplete, nullptr)) callback(id);
}

void MessageBox::Close() {
    auto keep = shared_from_this();
    Hide();
    _hidden.push_back(keep);
    Remove(_showed, this);
}

void MessageBox::Hide() {
    if (sceneObject_) sceneObject_->SetActive(false);
    _visible = false;
}

void MessageBox::CloseAll() {
    auto shown = std::move(_showed);
    _showed.clear();
    for (auto& box : shown) {
        box->Hide();
        _hidden.push_back(box);
    }
}

void MessageBox::Dispose() {
    auto hidden = std::move(_hidden);
    _hidden.clear();
    for (auto& box : hidden) box->Destroy();
    auto shown = std::move(_showed);
    _showed.clear();
    for (auto& box : shown) box->Destroy();
}

void MessageBox::Destroy() {
    _title = _content = _textOk = _textNo = nullptr;
    if (sceneObject_) engine::Object::DestroyImmediate(sceneObject_);
    sceneObject_ = nullptr;
}
