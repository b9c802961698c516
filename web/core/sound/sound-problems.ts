// The sentences a tab is given when one of its sounds can't be found, fetched or played.

const quoted = (name: string): string => `"${name}"`;

export const soundProblem = {
  badName: (name: string): string =>
    `Sound ${quoted(name)} has a name Quillmere won't load (it must be an audio file inside the MUD's sound folder).`,
  /** `sounds` is the sounds folder as the player is shown it; `folder` the MUD's folder inside. */
  notInFolder: (name: string, sounds: string, folder: string): string => `Sound ${quoted(name)} isn't in ${sounds}/${folder}.`,
  notHere: (name: string): string => `Sound ${quoted(name)} isn't available here.`,
  downloadsOff: (profile: string, name: string): string =>
    `${profile} wanted to download ${quoted(name)}, but sound downloads are off for it (+ › Edit, or Settings › Characters, to allow them).`,
  foreignHost: (name: string, address: string, mudHost: string): string =>
    `Sound ${quoted(name)} comes from ${address}, which isn't part of ${mudHost}, so it wasn't downloaded.`,
  notLoaded: (name: string, reason: string): string => `Sound ${quoted(name)} couldn't be loaded: ${reason}`,
  notPlayed: (name: string, reason: string): string => `Sound ${quoted(name)} couldn't be played: ${reason}.`,
};
