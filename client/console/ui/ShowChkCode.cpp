/*
 * Names and captions the picture-recognition window; its global pointer starts null.
 */
#include "ShowChkCode.h"

TfrmShowChkCode* frmShowChkCode = nullptr;

TfrmShowChkCode::TfrmShowChkCode(QWidget* parent) : TSingleWindow("frmShowChkCode", "图片识别", parent) {}
