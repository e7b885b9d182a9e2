#pragma once
// The application title: the main window's title and the caption of the
// program's message boxes (the general error report among them).
inline constexpr const char* kApplicationTitle = "Vellumark";
