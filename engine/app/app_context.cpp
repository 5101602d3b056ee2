/*
 * Counts a run as automatic; event id 0 qualifies, autocareer 0 does not.
 */
#include "engine/app/app_context.h"

namespace velk::app {

bool isAutomaticRun(const RunOptions& options) { return options.eventId >= 0 || options.autocareer > 0; }

}  // namespace velk::app
