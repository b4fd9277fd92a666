/*
 * Gives the shortcut-key window its name and caption; its pointer starts null.
 */
#include "KeySetting.h"

TfrmKeySetting* frmKeySetting = nullptr;

TfrmKeySetting::TfrmKeySetting(QWidget* parent) : TSingleWindow("frmKeySetting", "快捷键设定", parent) {}
