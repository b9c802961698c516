// The sample game text of Settings › Appearance: each segment names an ANSI colour (0-15), or none
// for the ordinary text colour, and whether it is bold.

export interface PreviewSegment {
  colour: number | null;
  text: string;
  bold?: boolean;
}

export const PREVIEW_LINES: readonly (readonly PreviewSegment[])[] = [
  [{ colour: 11, text: 'Lantern Square', bold: true }],
  [{ colour: null, text: 'Worn flagstones lie under old iron lamps, and a fountain murmurs nearby.' }],
  [{ colour: 6, text: '[Exits: north east west]' }],
  [
    { colour: 2, text: 'A town guard' },
    { colour: null, text: ' leans on his spear and watches the square.' },
  ],
  [
    { colour: 13, text: 'Wren' },
    { colour: null, text: " tells you, '" },
    { colour: 15, text: 'Well met, traveller!' },
    { colour: null, text: "'" },
  ],
  [
    { colour: 9, text: '112hp' },
    { colour: null, text: ' ' },
    { colour: 12, text: '86m' },
    { colour: null, text: ' ' },
    { colour: 10, text: '140mv' },
    { colour: null, text: ' > ' },
    { colour: 3, text: 'look fountain' },
  ],
];
