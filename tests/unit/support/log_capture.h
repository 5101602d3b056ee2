/*
 * Registers itself as the log's observer on construction and keeps a copy of each line it is
 * handed, for exact or prefix lookups.
 */
#pragma once
// Collects the log lines written while it lives.
#include "common/log.h"

#include <algorithm>
#include <string>
#include <vector>

namespace velk::test {

class LogCapture {
public:
    LogCapture() { setLogObserver(&LogCapture::take, this); }
    // Clears the observer instead of restoring an earlier one, so captures must not overlap: the
    // end of one would silence the other.
    ~LogCapture() { setLogObserver(nullptr, nullptr); }

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(const std::string& line) const {
        return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
    }
    bool anyStartsWith(const std::string& prefix) const {
        return std::any_of(lines_.begin(), lines_.end(),
                           [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }

private:
    static void take(const std::string& line, void* self) { static_cast<LogCapture*>(self)->lines_.push_back(line); }
    std::vector<std::string> lines_;
};

}  // namespace velk::test
