// What vbephem writes at every start, as the bytes it writes them (its fixed
// texts go out as ISO-8859-2).
#pragma once

#include <string>

#include "vbephem/latin2.h"

namespace testsupport {

inline std::string latin2(const std::string& utf8) { return vbephem::toLatin2(utf8); }

inline const std::string kIntroduction = latin2(
    "         E F E M E R I D A   V I Z U Á L N Í   D V O J H V Ě Z D Y \n"
    "         --------------------------------------------------------- \n"
    "\n"
    " Lze spustit se sedmi parametry-elementy,\n"
    "   a navíc s ev. s třemi dalšími (od, do, krok - vše v letech),\n"
    " nebo oněch sedm elementů nahradit číslem záznamu v databázi,\n"
    "  ADS# či jménem dvojhvězdy (pole Name souboru dblstars.dbf).\n");

}  // namespace testsupport
