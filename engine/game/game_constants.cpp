#include "engine/game/game_constants.h"

namespace Arvenne::Game::EditableLabelCharsets {

const WString& Letters() {
  static const WString s_sLetters = WString(c_szMaj) + c_szMin;
  return s_sLetters;
}

const WString& Standard() {
  static const WString s_sStandard = Letters() + c_szMinAccents + c_szBasicPunctuation + c_szNumeric;
  return s_sStandard;
}

const WString& AlphaNumeric() {
  static const WString s_sAlphaNumeric = Letters() + c_szNumeric;
  return s_sAlphaNumeric;
}

}  // namespace Arvenne::Game::EditableLabelCharsets
