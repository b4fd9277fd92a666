/*
 * Keeps one process-wide pointer to the default prompt, null until set and not owned.
 */
#include "console/session/CheckCodePrompt.h"

namespace {

ICheckCodePrompt* defaultPrompt = nullptr;

}  // namespace

void SetDefaultCheckCodePrompt(ICheckCodePrompt* prompt) {
    defaultPrompt = prompt;
}

ICheckCodePrompt* DefaultCheckCodePrompt() {
    return defaultPrompt;
}
