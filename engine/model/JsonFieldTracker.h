#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <vector>

// Follows nlohmann-json's parser through a text, as its callback: the field of the value
// being read, named as the mix file's refusals name fields ("beat.points[2][0]"), so that a
// value the parser cannot hold (a number beyond a double's range) is named when it throws.
class JsonFieldTracker
{
public:
    // The parser's callback: keeps every value.
    bool operator()(int depth, nlohmann::json::parse_event_t event, const nlohmann::json& parsed);

    // The field being read; empty outside any object or list.
    std::string Field() const;

private:
    struct Level
    {
        bool list = false;
        std::string key;  // in an object: the key of the value being read
        size_t index = 0; // in a list: the values read so far
    };

    void ValueRead();

    std::vector<Level> m_levels;
};
