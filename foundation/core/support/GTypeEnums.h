#pragma once
// GTypeEnums: the kinds of file content that GStreamSupport recognises. The values are stored
// and exchanged as plain ints, so they never change.
struct GTypeEnums {
    enum Types : int {
        cNotImplemented = 0,  // nothing recognised
        cEmpty = 1,
        cPDF = 2,
        cPostScript = 3,
        cEPS = 4,
        cJPEG = 5,
        cGIF = 6,
        cTIFF = 7,
        cBMP = 8,
        cCMap = 9,
        cMMType1 = 10,
        cWinType1 = 11,
        cPSType1 = 12,
        cOpenTypeCFF = 13,
        cTrueType = 14,
        cOpenTypeCFFTrueType = 15,
        cTrueTypeCollection = 16,
        cType1MacSFNT = 17,
        cMacTrueType = 18,
        cICCProfile = 19,
        cFontMetrics = 20,
        cXML = 21,
    };
};
