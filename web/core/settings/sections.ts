// The sections of the Settings dialog in the order of its navigation, and which of them a build shows.

export type SettingsSection = 'general' | 'appearance' | 'sound' | 'input' | 'output' | 'characters' | 'logs' | 'about';

export interface SectionEntry {
  id: SettingsSection;
  title: string;
  desktopOnly: boolean;
}

export const SETTINGS_SECTIONS: readonly SectionEntry[] = [
  { id: 'general', title: 'General', desktopOnly: false },
  { id: 'appearance', title: 'Appearance', desktopOnly: false },
  { id: 'sound', title: 'Sound', desktopOnly: false },
  { id: 'input', title: 'Input', desktopOnly: false },
  { id: 'output', title: 'Output', desktopOnly: false },
  { id: 'characters', title: 'Characters', desktopOnly: false },
  // Daily logs are files on disk: the web client has none.
  { id: 'logs', title: 'Logs', desktopOnly: true },
  { id: 'about', title: 'About', desktopOnly: false },
];

export function shownSections(desktop: boolean): SectionEntry[] {
  return SETTINGS_SECTIONS.filter((section) => desktop || !section.desktopOnly);
}

/** The section an open value shows: one of the shown ids, else General. */
export function shownSection(open: string | null, desktop: boolean): SettingsSection {
  return shownSections(desktop).find((section) => section.id === open)?.id ?? 'general';
}
