#pragma once

// Outside a desktop session (a plain console, a virtual display, a service)
// XDG_RUNTIME_DIR is often unset, and Qt then warns on every start before it
// falls back to a folder of its own in the temporary folder. Called before the
// application object exists, this sets XDG_RUNTIME_DIR to that same folder,
// made for the user alone (0700) when missing, so that nothing changes but the
// warning. A folder that exists but is not the user's own, or is open to others,
// is left alone (Qt then says why).
void ensureRuntimeDirectory();
