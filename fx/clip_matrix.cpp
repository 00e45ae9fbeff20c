// The current clip matrix (see fx/clip_matrix.h).
#include "fx/clip_matrix.h"

#include "platform/opengl.h"

void currentClipMatrix(double clip[16]) {
    double projection[16], modelview[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            double sum = 0;
            // GL matrices are column-major, element (row, col) at col*4+row, so this sums a
            // projection row times a modelview column: clip = projection x modelview.
            for (int k = 0; k < 4; ++k) sum += projection[k * 4 + row] * modelview[col * 4 + k];
            clip[col * 4 + row] = sum;
        }
}
