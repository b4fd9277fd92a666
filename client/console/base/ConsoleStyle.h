#pragma once

// The six text styles of the console, by number: the number is what the style set stores and what every
// console item carries.
namespace ConsoleStyle {
enum TConsoleStyle : int {
    Command = 0,           // "AirOrder": the agent's commands, the prompt and echoed commands; editable
    Reply = 1,             // "AirResult": reply text
    Highlight = 2,         // "SystemInfo": highlighted system text
    ProtectedCommand = 3,  // "DisOrder": not used by the renderer
    Jump = 4,              // "Jump 1": links that carry a target
    Hint = 5,              // "Jump 2": links that carry only a hint
};
constexpr int kCount = 6;
}  // namespace ConsoleStyle
