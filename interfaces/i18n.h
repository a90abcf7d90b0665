// "Internationalization": the translator behind every caption and message of
// the log window.
//
// Lifetime: the plug-in keeps a plain pointer to the translator from every
// Init on, and keeps it after Uninit too, since ShowCommForm uses it for its
// refusal message. Keep the translator alive until the library is unloaded.
// Without one, the window shows its built-in Simplified Chinese texts.
#pragma once

#include "X7SDK.h"

class ITranslator : public IService {
public:
    // The text to show for an ASCII key; defaultText is the Simplified
    // Chinese text, answered when the host has no translation for the key.
    // Called on the user-interface thread whenever a caption is (re)built:
    // when the window is made, on each language-change message (see
    // WindowMessage.h), for the request/response text of every record
    // shown, and by ShowCommForm when it refuses. Both views are valid only
    // during the call; must not throw.
    virtual std::string Translate(std::string_view key, std::string_view defaultText) = 0;

protected:
    ~ITranslator() = default;
};
