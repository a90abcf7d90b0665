// A save dialog that always chooses the same path, without any event loop.
#pragma once

#include <optional>
#include <string>

#include "platform/SaveDialog.h"

namespace fake {

class AnsweringDialog final : public platform::SaveDialog {
public:
    explicit AnsweringDialog(std::string path) : path_(std::move(path)) {}
    std::optional<std::string> Execute() override { return path_; }

private:
    std::string path_;
};

}  // namespace fake
