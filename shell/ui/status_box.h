// The STATUS progress box behind OpenStatusBox / StatusProgress / CloseStatusBox.
#pragma once
#include <cstdint>
#include <string>

#include "platform/core/handles.h"

// Disables the owner and creates the modeless box owned by it; returns the box or 0.
WindowHandle CreateStatusBox(WindowHandle owner);
bool StatusBoxExists(WindowHandle box);
void StatusBoxSetMeter(WindowHandle box, std::uint16_t done, std::uint16_t total);
void StatusBoxSetText(WindowHandle box, int controlId, const std::string& text);
// Handles the messages waiting for the box (repaint, Cancel) and nothing else.
void StatusBoxPump(WindowHandle box);
// Re-enables the owner and destroys the box.
void DestroyStatusBox(WindowHandle box);
