#include "host/project/HotUpdateLoadedHelper.h"

#include "platform/engine/debug.h"

namespace Quarn::Helper {

void HotUpdateLoadedHelper::Init(const std::shared_ptr<interp::AppDomain>&) {
    engine::Debug::Log(
        "<color=orange>[HotUpdateLoadedHelper.Init] "
        "这个周期在主工程，在RunGame周期后被调用，需要自行修改Assets/Scripts/Helpers/"
        "HotUpdateLoadedHelper文件的Init方法</color>");
}

}  // namespace Quarn::Helper
