#pragma once

// Drops the desktop's start-up noise that says nothing to a user (the missing runtime folder);
// every other message goes on as before. Call before the application object is made.
void installQuietMessageFilter();
