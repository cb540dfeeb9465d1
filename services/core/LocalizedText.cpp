#include "services/core/LocalizedText.h"

#include "platform/engine/serialization.h"

#include "platform/task/timer.h"
#include "services/core/Localization.h"

namespace Quarn::Core {

void LocalizedText::Start() {
    auto self = SharedAs<LocalizedText>();
    Localization::AddText(self);
    text = GetComponent<engine::Text>();
    SetText();
}

void LocalizedText::RegisterSceneType() {
    engine::ComponentRegistry::Register<LocalizedText>(
        "LocalizedText",
        [](LocalizedText& t, const engine::FieldReader& f) { t.key = f.GetString("key", t.key); });
}

void LocalizedText::SetText() {
    task::Forget(WriteLater(SharedAs<LocalizedText>()));
}

task::Task<void> LocalizedText::WriteLater(engine::Ref<LocalizedText> self) {
    co_await task::Delay(100);
    auto me = self.get();
    if (!me) co_return;
    std::string value = Localization::GetString(me->key);
    if (auto target = me->text.get()) target->text = std::move(value);
}

}  // namespace Quarn::Core
