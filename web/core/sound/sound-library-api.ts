// What a tab needs of its sound files.

export interface SoundLibraryApi {
  list(): Promise<string[]>;
}
