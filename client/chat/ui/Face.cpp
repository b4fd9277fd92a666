#include "Face.h"

TfrmFace* frmFace = nullptr;

TfrmFace::TfrmFace(QWidget* parent) : TSingleWindow("frmFace", "", parent) {}
