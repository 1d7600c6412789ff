#include "editor/HudDialog.h"

#include "platform/EnvironmentSwitch.h"

namespace core::ui
{
bool inWindowDialogsEnabled()
{
    return environmentValue ("HX_INWINDOW_DIALOGS") == "1";
}
}
