#pragma once

// One updater at a time: true when another one already runs; that one has
// been asked to come to the front (if its window could be found), and this
// process should end. The lock is held for the rest of the process.
bool EnsureSingleInstance();
