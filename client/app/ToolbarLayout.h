#pragma once

#include <QString>

class QToolBar;

// The file in the client folder that keeps the main tool bar's layout.
constexpr char kToolbarLayoutFile[] = "toolbar.ini";

// The tool bar's layout as the agent arranged it: which items show, in which order. It is kept in an ini
// file, one section per tool bar (named like the tool bar), items by their object names and separators as
// "-".

// Throws TIniWriteError when the file cannot be written.
void SaveToolbarLayout(const QToolBar* bar, const QString& path);
// A missing file or section leaves the tool bar as it is; items the file does not name keep their place
// behind the named ones, names the tool bar does not know are skipped.
void RestoreToolbarLayout(QToolBar* bar, const QString& path);
