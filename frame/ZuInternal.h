// Library-internal helpers of the frame; not part of the exported interface.
#pragma once

// True once the host's allocation hook is installed.
bool ZuHooksInstalled();
