// Switching the user-interface language at run time.
#pragma once

#include <string>

namespace host {

class Translator;

// Sends window message 0x0412 to every top-level window, hidden ones too.
void BroadcastLanguageChanged();

// Loads the language and, when that worked, announces it to every window.
bool SwitchLanguage(Translator& translator, const std::string& code, std::string& error);

}  // namespace host
