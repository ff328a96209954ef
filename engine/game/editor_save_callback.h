// The level editor's save hook: objects registered with the editor are
// called around each save of a level (before, during and after writing it),
// so that systems can write files derived from the level beside it. Each
// operation answers 0 on success.
#pragma once

namespace Arvenne::Game {

class EditorSaveCallback {
 public:
  virtual ~EditorSaveCallback() = default;

  // Before the level is written.
  virtual int PreSave() = 0;
  // While the level is written: derived files go beside it.
  virtual int Save() = 0;
  // Once the level is written.
  virtual int PostSave() = 0;
};

}  // namespace Arvenne::Game
