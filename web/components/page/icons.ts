// Path data of the header's icon buttons, drawn on a 16 × 16 grid with a 1.5 px stroke.
export const ICONS = {
  map: 'M1.5 3.5l4-1.5 5 1.5 4-1.5v10.5l-4 1.5-5-1.5-4 1.5zM5.5 2v10.5M10.5 3.5V14',
  meter: 'M2.5 13.5v-4M6.5 13.5v-8M10.5 13.5v-6M14 13.5v-11M1 14.5h14',
  automation: 'M5.5 3C3.5 3 4 6.5 2 8c2 1.5 1.5 5 3.5 5M10.5 3c2 0 1.5 3.5 3.5 5-2 1.5-1.5 5-3.5 5',
  sound: 'M1.5 6h2.5L7.5 3v10L4 10H1.5zM10 5.5a3.5 3.5 0 0 1 0 5M12 3.5a6.5 6.5 0 0 1 0 9',
  soundMuted: 'M1.5 6h2.5L7.5 3v10L4 10H1.5zM10.5 6l4 4M14.5 6l-4 4',
  settings:
    'M8 5.5a2.5 2.5 0 1 0 0 5 2.5 2.5 0 0 0 0-5zM8 1.5v2M8 12.5v2M1.5 8h2M12.5 8h2M3.4 3.4l1.4 1.4M11.2 11.2l1.4 1.4M3.4 12.6l1.4-1.4M11.2 4.8l1.4-1.4',
  close: 'M4 4l8 8M12 4l-8 8',
  pin: 'M6 1.5h4M7 1.5v4l-3 3h8l-3-3v-4M8 8.5v6',
} as const;
