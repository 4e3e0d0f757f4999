/*
 * Hands texts to the host, which copies them, so a caller's Text may go right afterwards.
 */
#include "host/message_output.h"

namespace host {

void PrintMessage(const Text& text) { Interface().PrintMessage(text.Handle()); }

void ShowProgressText(const Text& text) { Interface().ShowProgressText(text.Handle()); }

void ClearProgressText() { Interface().ClearProgressText(); }

}  // namespace host
