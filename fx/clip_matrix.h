// Where object coordinates land in clip coordinates as GL stands now: the
// projection matrix times the modelview matrix, read back in doubles.
// Effects use it to leave out geometry that cannot reach the view.
#pragma once

// clip receives the product, column after column as GL lays out matrices.
void currentClipMatrix(double clip[16]);
