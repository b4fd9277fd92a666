/*
 * Defines the about window's name and caption, and its initially null pointer.
 */
#include "About.h"

TfrmAbout* frmAbout = nullptr;

TfrmAbout::TfrmAbout(QWidget* parent) : TSingleWindow("frmAbout", "关于", parent) {}
