#pragma once

// The product name shown as the application title and window caption, and this build's version number
// (sent at login and compared with the server's update information).
inline constexpr char kProductName[] = "Tarnwick";
inline constexpr char kClientVersion[] = "1.0.1.33";
