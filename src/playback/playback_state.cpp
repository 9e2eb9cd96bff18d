#include "playback/playback_state.h"

namespace slidaroo {

PlaybackState Playback;

}  // namespace slidaroo
