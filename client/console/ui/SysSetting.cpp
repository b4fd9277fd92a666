/*
 * Names and captions the parameter settings window; its pointer starts null.
 */
#include "SysSetting.h"

TfrmSysSetting* frmSysSetting = nullptr;

TfrmSysSetting::TfrmSysSetting(QWidget* parent) : TSingleWindow("frmSysSetting", "参数设置", parent) {}
