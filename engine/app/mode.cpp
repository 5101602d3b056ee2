/*
 * Builds a mode request whose other fields keep their defaults.
 */
#include "engine/app/mode.h"

namespace velk::app {

ModeRequest plainRequest(std::string mode) {
    ModeRequest request;
    request.mode = std::move(mode);
    return request;
}

}  // namespace velk::app
