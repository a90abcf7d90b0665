// "Internationalization": the translator behind every caption and message.
#pragma once

#include "X7SDK.h"

class ITranslator : public IService {
public:
    // The text to show for an ASCII key; defaultText is the Simplified
    // Chinese text, answered when the host has no translation for the key.
    virtual std::string Translate(std::string_view key, std::string_view defaultText) = 0;

protected:
    ~ITranslator() = default;
};
