/*
 * Keeps a stack of levels, pushed when an object or list opens and popped when it closes, so Field
 * can name the value under way even when parsing throws.
 */
#include "engine/model/JsonFieldTracker.h"

bool JsonFieldTracker::operator()(int, nlohmann::json::parse_event_t event,
                                  const nlohmann::json& parsed)
{
    using Event = nlohmann::json::parse_event_t;
    switch (event) {
    case Event::object_start:
    case Event::array_start:
        m_levels.push_back({event == Event::array_start, {}, 0});
        break;
    case Event::key:
        m_levels.back().key = parsed.get<std::string>();
        break;
    case Event::object_end:
    case Event::array_end:
        m_levels.pop_back();
        // After the pop, the closed object or list counts as one value of the list around it.
        ValueRead();
        break;
    case Event::value:
        ValueRead();
        break;
    }
    return true;
}

std::string JsonFieldTracker::Field() const
{
    std::string field;
    // The root object's key beat, the beat object's key points, then lists at indexes 2 and 0 give
    // beat.points[2][0].
    for (const Level& level : m_levels) {
        if (level.list)
            field += "[" + std::to_string(level.index) + "]";
        else
            field += (field.empty() ? "" : ".") + level.key;
    }
    return field;
}

// A list's index moves on past each value it holds, a whole object or list among them.
void JsonFieldTracker::ValueRead()
{
    if (!m_levels.empty() && m_levels.back().list)
        ++m_levels.back().index;
}
