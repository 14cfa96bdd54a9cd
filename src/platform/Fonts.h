#pragma once

// Makes the Windows font names the windows ask for ("Tahoma", "Times New Roman",
// "Segoe Print") resolve to installed faces with Cyrillic.
void installFontSubstitutions();
