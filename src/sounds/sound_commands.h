#pragma once

#include "lib/commands.h"
#include "sounds/sound_files.h"

namespace qm {

// Fills in sound_list, sound_read and sound_fetch; their file and network work runs on `blocking`.
void add_sound_bodies(CommandBodies& bodies, DocumentsFolder documents, TaskRunner blocking);

}  // namespace qm
