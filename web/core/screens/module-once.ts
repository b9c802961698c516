// A module the page loads on first use, once; a failed load is forgotten so the next use retries.

export class ModuleOnce<M> {
  /** The module, once it has loaded. */
  loaded: M | null = null;
  private pending: Promise<M> | null = null;

  constructor(private readonly importer: () => Promise<M>) {}

  load(): Promise<M> {
    this.pending ??= this.importer().then(
      (module) => (this.loaded = module),
      (error: unknown) => {
        this.pending = null;
        throw error;
      },
    );
    return this.pending;
  }
}
