#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace tarnwick {

// Keeps copies of many short texts in a few large blocks that never move: a text costs its bytes and
// nothing more, and the views it hands out stay valid as long as the store lives, also when it is moved.
class TextStore
{
public:
    std::string_view keep(std::string_view text);

private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* free_ = nullptr;
    std::size_t freeSize_ = 0;
};

} // namespace tarnwick
