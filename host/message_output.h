// Lines for the user on the host's message output, and the host's one line of progress text.
#pragma once

#include "host/text.h"

namespace host {

void PrintMessage(const Text& text);

void ShowProgressText(const Text& text);
void ClearProgressText();

}  // namespace host
