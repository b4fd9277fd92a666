#pragma once

#include <QByteArray>

// Builds link mark-up for the console and makes outside values safe to put inside it.

// "<a><href><jump>" target "</jump><alt>" hint "</alt></href><tag>" text "</tag></a>"
QByteArray JumpLink(const QByteArray& target, const QByteArray& hint, const QByteArray& text);

// Removes the mark-up tags (any case) and the terminal control bytes 0x1B to 0x1E from a value that came
// from outside, so that it can neither open, close nor forge a link, nor start a highlight or an echoed
// command. Repeats until nothing is left to remove, so removing one tag cannot join the pieces of another.
QByteArray StripLinkMarkup(const QByteArray& value);
