#pragma once

#include "console/base/SendKey.h"

#include <QObject>

// Plays key events into this application's focused widget, one event per pass of the event loop, so the
// widget handles each key before the next arrives. Events never leave the application; an event played
// while no widget of ours has the focus is dropped. The main window registers it with SetKeystrokePlayer
// and removes it before destroying it.
class TFocusKeystrokePlayer : public QObject, public IKeystrokePlayer {
    Q_OBJECT
public:
    explicit TFocusKeystrokePlayer(QObject* parent = nullptr);
    ~TFocusKeystrokePlayer() override;

    // False while a playback runs or when no widget of the application has the focus.
    bool Play(const TMessageList& events, std::function<void()> finished) override;

private:
    void PlayNext();
    void Finish();

    TMessageList events;
    qsizetype index = 0;
    std::function<void()> finished;
    bool playing = false;
    Qt::KeyboardModifiers modifiers;
};
