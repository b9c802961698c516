#pragma once

namespace qm {

// The host's start sequence, then the window's event loop; answers the exit code.
int run(int argc, char** argv);

}  // namespace qm
