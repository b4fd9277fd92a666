#pragma once

#include <QString>

// The folder that holds every file of the client: $QKCLIENT_HOME when set, else the program's folder when
// it is writable, else $XDG_CONFIG_HOME/qkclient. Created on first use.
QString ClientFolder();
// A file or folder name inside the client folder ("QKClient.ini", "log/2026...txt").
QString ClientPath(const QString& name);
// Creates a sub-folder of the client folder when missing; returns its path.
QString EnsureClientSubfolder(const QString& name);
// Creates a folder and its missing parents for the agent alone (0700: they hold passenger data, logs and
// the settings); folders that exist keep their mode. False when the folder is not there afterwards.
bool MakePrivatePath(const QString& path);
