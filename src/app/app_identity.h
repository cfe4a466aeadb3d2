#pragma once

namespace nowstrip {

// The name the per-user folders are named after ("nowstrip": ~/.config/nowstrip).
const char* app_name();
// The reverse-DNS id the desktop entry, icon and metainfo are installed under.
const char* app_id();

// Names the application before anything asks for a standard location or opens a window.
void set_app_identity();

} // namespace nowstrip
