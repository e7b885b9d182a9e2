#pragma once
// Included by the headers of the window side (vellumark_ui) that name no Qt
// Widgets header of their own. The logic (vellumark_logic) builds without Qt
// Widgets; a window header included there stops the build here.
#ifndef VELLUMARK_WINDOW_SIDE
#error "A window header is included from logic code, which builds without Qt Widgets."
#endif
