// GLSL ES 3.00 sources of every program the renderer uses (WebGL 2 takes them unchanged).
#pragma once

namespace plat::shaders {

// Attribute slots shared by the C++ side and the sources.
enum LitAttrib { kPos = 0, kNormal = 1, kCopy = 2 };

// Without its first lines: the renderer puts the version and MAX_COPIES before it.
extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;
extern const char* const kUiPanelFragment;
extern const char* const kUiPictureFragment;
extern const char* const kUiTextFragment;

}  // namespace plat::shaders
