// The reader and writer of level files. So far it holds the readers of the
// zone list that a level chunk entry of an XML level file carries.
#pragma once

class TiXmlElement;

namespace rapidxml {
template <class Ch>
class xml_node;
}

namespace Arvenne::Game {
class ZoneList;
}

namespace Arvenne::GameServices {

class LevelSerializer {
 public:
  // A new zone list (never null; the caller owns it) from a "ZoneList"
  // element: its first child holds the points (first child element, one
  // "value" vector per child) and the "zones" (attributes "uid", "color",
  // "name", "flags", "editoronly"; one "value" index per child). What is
  // missing is logged and the list keeps what was read; a zone naming a
  // point the list lacks is dropped with an error.
  static Game::ZoneList* LoadZoneList(rapidxml::xml_node<char>* element);
  // The same from TinyXML: the element is printed and read again.
  static Game::ZoneList* LoadZoneList(TiXmlElement* element);
};

}  // namespace Arvenne::GameServices
